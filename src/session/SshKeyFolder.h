#pragma once
// Where the SSH client keys and the accepted host keys live.
#include <QString>

/// The folder of the SSH key store: the option "Certificates path " when set, else "keys" in
/// the per-user data folder. Created (0700) when missing.
QString SshKeyFolder();
