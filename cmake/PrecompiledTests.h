// The test suites' common headers, precompiled once by the shared test main and reused by
// every suite (all of them are built with the same definitions for that reason).
#pragma once

#include "Precompiled.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
