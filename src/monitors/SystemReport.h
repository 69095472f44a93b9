#pragma once
// The technical report under the error dialog's Details button: system, processor, memory,
// display and the recorded stack, one line each, between separator lines.
#include <QString>
#include <QStringList>

class SystemReport {
public:
    /// What the report shows; collect() fills it from the running system.
    struct Facts {
        QString osName;        ///< "Debian GNU/Linux 12 (bookworm)"
        QString osEdition;     ///< the kernel ("linux")
        int osMajor = 0;       ///< kernel major version
        int osMinor = 0;       ///< kernel minor version
        int osBuild = 0;       ///< kernel patch level
        QString osServicePack; ///< the full kernel version text
        QString cpuVendor;
        QString cpuName;
        int cpuMHz = 0;
        QStringList cpuFeatures; ///< " MMX", " SSE2", " 64 bits" ... in report order
        qint64 totalMemory = 0;  ///< bytes
        qint64 freeMemory = 0;   ///< bytes
        int screenWidth = 0;
        int screenHeight = 0;
        int screenDepth = 0;
        QString stack;           ///< recorded stack of the failure, may be empty
    };

    /// The running system's facts (screen values only when a screen exists).
    static Facts collect();
    /// Vendor, name, frequency and feature names from the text of /proc/cpuinfo.
    static void parseCpuInfo(const QString& cpuInfo, Facts& facts);
    /// The report lines joined with line breaks.
    static QString build(const Facts& facts);
    /// A separator line: 78 "-".
    static QString separator();
};
