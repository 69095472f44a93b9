#include "platform/ThrowStack.h"

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include <dlfcn.h>

#include <QStringList>

namespace {

constexpr size_t kMaxFrames = 48;

struct Recorded {
    backward::StackTrace trace;
    bool valid = false;
};

Recorded& recorded()
{
    static thread_local Recorded r;
    return r;
}

using ThrowFn = void (*)(void*, void*, void (*)(void*));

ThrowFn realThrow()
{
    static const ThrowFn fn = reinterpret_cast<ThrowFn>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return fn;
}

} // namespace

// Every throw passes here first: the addresses of the stack are kept (cheap; names are looked
// up only when a report shows them), then the runtime's own throw goes on.
// The runtime's throw entry under a name of our own: compilers declare `__cxa_throw` themselves,
// each with other parameter types, so the symbol is given by its assembler name.
extern "C" [[noreturn]] void tessalyRecordedThrow(void* object, void* type, void (*destructor)(void*))
    __asm__("__cxa_throw");

extern "C" [[noreturn]] void tessalyRecordedThrow(void* object, void* type, void (*destructor)(void*))
{
    Recorded& r = recorded();
    r.trace.load_here(kMaxFrames);
    r.trace.skip_n_firsts(1); // this function
    r.valid = true;
    realThrow()(object, type, destructor);
    __builtin_unreachable();
}

namespace ThrowStack {

QString LastText()
{
    Recorded& r = recorded();
    if (!r.valid || r.trace.size() == 0)
        return QString();
    backward::TraceResolver resolver;
    resolver.load_stacktrace(r.trace);
    QStringList lines;
    for (size_t i = 0; i < r.trace.size(); ++i) {
        const backward::ResolvedTrace frame = resolver.resolve(r.trace[i]);
        QString line = QString::fromStdString(frame.source.function.empty() ? frame.object_function
                                                                           : frame.source.function);
        if (line.isEmpty())
            line = QStringLiteral("0x") + QString::number(quintptr(frame.addr), 16);
        if (!frame.source.filename.empty())
            line += QStringLiteral("  %1:%2").arg(QString::fromStdString(frame.source.filename))
                        .arg(frame.source.line);
        else if (!frame.object_filename.empty())
            line += QStringLiteral("  (%1)").arg(QString::fromStdString(frame.object_filename));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void Clear()
{
    recorded().valid = false;
}

} // namespace ThrowStack
