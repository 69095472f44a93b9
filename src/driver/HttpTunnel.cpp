#include "driver/HttpTunnel.h"

class THttpTunnelServer {
public:
    int Port = 0;
};

THttpTunnel::THttpTunnel(QObject* parent) : QObject(parent) {}

THttpTunnel::~THttpTunnel() { Close(); }

bool THttpTunnel::Open(const THttpTunnelOptions& options, QString* error)
{
    Q_UNUSED(options);
    if (error)
        *error = QStringLiteral("The HTTP tunnel is not available yet");
    return false;
}

void THttpTunnel::Close() { Server.reset(); }

bool THttpTunnel::IsOpen() const { return Server != nullptr; }

QString THttpTunnel::LocalHost() const { return QStringLiteral("127.0.0.1"); }

int THttpTunnel::LocalPort() const { return Server ? Server->Port : 0; }
