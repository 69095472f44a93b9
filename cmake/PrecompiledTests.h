// The test suites' common headers, precompiled once by the shared test main and reused by
// every suite (all of them are built with the same definitions for that reason). Qt Test's
// headers stay out: the suites that use them are defined apart (tests/common/CMakeLists.txt).
#pragma once

#include "Precompiled.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
