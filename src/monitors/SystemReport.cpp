/*
 * Gathers facts about the running Linux system and lays them out as a plain text report. collect()
 * asks QSysInfo, /proc/cpuinfo, sysinfo() and the primary screen; when one of the last three is
 * not available, its fields keep their defaults. build() only formats the Facts it is given.
 * collect() leaves the stack empty, so a caller that has one sets it between the two calls.
 */
#include "monitors/SystemReport.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include <sys/sysinfo.h>

SystemReport::Facts SystemReport::collect()
{
    Facts f;
    f.osName = QSysInfo::prettyProductName();
    f.osEdition = QSysInfo::kernelType();
    f.osServicePack = QSysInfo::kernelVersion();
    // Only the part before the first "-" counts: "6.1.0-18-amd64" gives 6, 1 and 0. A missing part
    // reads as an empty text and so becomes 0.
    const QStringList kernel = f.osServicePack.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    f.osMajor = kernel.value(0).toInt();
    f.osMinor = kernel.value(1).toInt();
    f.osBuild = kernel.value(2).toInt();

    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly | QIODevice::Text))
        parseCpuInfo(QString::fromUtf8(cpu.read(256 * 1024)), f);

    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // The cast comes before the product, so it is computed in 64 bits even where unsigned long
        // has 32.
        f.totalMemory = qint64(info.totalram) * info.mem_unit;
        f.freeMemory = qint64(info.freeram) * info.mem_unit;
    }
    // A program without a QGuiApplication has no screen to ask; the sizes then stay 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            f.screenWidth = screen->size().width();
            f.screenHeight = screen->size().height();
            f.screenDepth = screen->depth();
        }
    }
    return f;
}

void SystemReport::parseCpuInfo(const QString& cpuInfo, Facts& f)
{
    QStringList flags;
    bool fdivBug = false;
    // The first processor's block is enough.
    for (const QString& line : cpuInfo.split(QLatin1Char('\n'))) {
        // A blank line ends the block only once a name was found, so blank lines before it do no
        // harm.
        if (line.trimmed().isEmpty() && !f.cpuName.isEmpty())
            break;
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        // Takes everything after the first colon, so further colons stay in the value.
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (key == QLatin1String("vendor_id"))
            f.cpuVendor = value;
        else if (key == QLatin1String("model name"))
            f.cpuName = value;
        else if (key == QLatin1String("cpu MHz"))
            f.cpuMHz = qRound(value.toDouble());
        else if (key == QLatin1String("flags"))
            flags = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else if (key == QLatin1String("fdiv_bug"))
            fdivBug = value == QLatin1String("yes");
    }
    // The order here is the order in the report, whatever the order of the flags. Flags match as
    // whole words, so "sse2" alone does not bring " SSE". The labels start with a blank because
    // build() joins them without a separator.
    const std::pair<const char*, const char*> names[] = {
        {"mmxext", " MMXex"}, {"mmx", " MMX"},     {"sse", " SSE"},        {"sse2", " SSE2"},
        {"pni", " SSE3"},     {"ssse3", " SSSE3"}, {"sse4a", " SSE4A"},    {"sse4_1", " SSE4B"},
        {"3dnowext", " 3DNow!ex"}, {"3dnow", " 3DNow!"}, {"lm", " 64 bits"}, {"nx", " DEP"}};
    f.cpuFeatures.clear();
    if (fdivBug)
        f.cpuFeatures << QStringLiteral(" [FDIV Bug]");
    for (const auto& [flag, label] : names)
        if (flags.contains(QLatin1String(flag)))
            f.cpuFeatures << QLatin1String(label);
}

QString SystemReport::separator()
{
    return QString(78, QLatin1Char('-'));
}

QString SystemReport::build(const Facts& f)
{
    QStringList lines;
    // The build number is written in hexadecimal: patch level 28 shows as 1c.
    lines << QStringLiteral("System   : %1 %2, Version: %3.%4, Build: %5, \"%6\"")
                 .arg(f.osName, f.osEdition)
                 .arg(f.osMajor)
                 .arg(f.osMinor)
                 .arg(QString::number(f.osBuild, 16), f.osServicePack);
    lines << QStringLiteral("Processor: %1, %2, %3 MHz").arg(f.cpuVendor, f.cpuName).arg(f.cpuMHz)
            + f.cpuFeatures.join(QString());
    lines << QStringLiteral("Memory: %1; free %2")
                 .arg(f.totalMemory / 1024 / 1024)
                 .arg(f.freeMemory / 1024 / 1024);
    lines << QStringLiteral("Display  : %1x%2 pixels, %3 bpp")
                 .arg(f.screenWidth)
                 .arg(f.screenHeight)
                 .arg(f.screenDepth);
    lines << separator();
    lines << QStringLiteral("Stack list : ") + f.stack;
    lines << separator();
    return lines.join(QLatin1Char('\n'));
}
