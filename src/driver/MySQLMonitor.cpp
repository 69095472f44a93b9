#include "driver/MySQLMonitor.h"

#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

QMutex& registryLock()
{
    static QMutex lock;
    return lock;
}

std::vector<TMySQLMonitor*>& registry()
{
    static std::vector<TMySQLMonitor*> monitors;
    return monitors;
}

} // namespace

TMySQLMonitor::TMySQLMonitor(QObject* parent) : QObject(parent)
{
    QMutexLocker locker(&registryLock());
    registry().push_back(this);
}

TMySQLMonitor::~TMySQLMonitor()
{
    QMutexLocker locker(&registryLock());
    auto& r = registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (*it == this) {
            r.erase(it);
            break;
        }
}

bool TMySQLMonitor::AnyActive()
{
    QMutexLocker locker(&registryLock());
    for (const TMySQLMonitor* m : registry())
        if (m->m_active && m->OnSQL)
            return true;
    return false;
}

void TMySQLMonitor::Report(const TMyConnection* sender, const QString& text, TMonitorFlag flag)
{
    std::vector<TMySQLMonitor*> snapshot;
    {
        QMutexLocker locker(&registryLock());
        snapshot = registry();
    }
    for (TMySQLMonitor* m : snapshot) {
        QMutexLocker locker(&registryLock());
        const auto& r = registry();
        if (std::find(r.begin(), r.end(), m) == r.end())
            continue;  // deleted by an earlier handler
        if (!m->m_active || !m->OnSQL)
            continue;
        if (m->m_connection && m->m_connection != sender)
            continue;
        if (m->thread() == QThread::currentThread()) {
            locker.unlock();  // a handler may create or delete monitors
            m->deliver(sender, text, flag);
        } else {
            QPointer<TMySQLMonitor> target(m);
            QMetaObject::invokeMethod(
                m,
                [target, sender, text, flag]() {
                    if (target)
                        target->deliver(sender, text, flag);
                },
                Qt::QueuedConnection);
        }
    }
}

void TMySQLMonitor::deliver(const TMyConnection* sender, const QString& text, TMonitorFlag flag)
{
    if (m_active && OnSQL)
        OnSQL(sender, text, flag);
}
