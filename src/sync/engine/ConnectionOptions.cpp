/*
 * Resets and copies the connection settings, passwords included.
 */
#include "sync/engine/ConnectionOptions.h"

void TConnectionOptions::Clear()
{
    DatabaseName.clear();
    UserName.clear();
    Password.clear();
    RoleName.clear();
    Port = 0;
    HostName.clear();
    UseWindowsAuthentication = false;
    ConnectionString.clear();
    // A cleared object differs from a new one, which starts with ptTCP, so code that needs TCP
    // must set the protocol after Clear.
    Protocol = ptLocal;
    ClientLibrary.clear();
    DBUserName.clear();
    DBPassword.clear();
    DBRoleName.clear();
}

void TConnectionOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TConnectionOptions>(this, source);
    if (&s != this)
        static_cast<TConnectionOptions&>(*this) = s;
}
