// A second copy of the program for the tests: hands a file over to a running copy, or writes
// registry values at the same time as the test process.
#include "platform/RegistryFile.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("handoff")) {
        // handoff <server name> <path> [wait ms]
        const int waitMs = args.size() > 4 ? args[4].toInt() : SingleInstance::WaitMs;
        return SingleInstance::handOff(args[3], args[2], waitMs) ? 0 : 3;
    }
    if (args.size() >= 6 && args[1] == QLatin1String("regwrite")) {
        // regwrite <file> <key path> <name prefix> <count>
        RegistryFile store(args[2]);
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i) {
            if (!store.writeText(args[3], args[4] + QString::number(i), QString::number(i)))
                return 4;
            QThread::msleep(2); // spread the writes so the copies interleave
        }
        return 0;
    }
    if (args.size() >= 4 && args[1] == QLatin1String("listen")) {
        // listen <server name> <ms>: a running copy for a while
        SingleInstance running(args[2]);
        if (!running.listen())
            return 5;
        fputs("ready\n", stdout);
        fflush(stdout);
        QTimer::singleShot(args[3].toInt(), &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
