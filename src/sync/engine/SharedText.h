#pragma once
// A text the schema objects hold once for all: a handle of four bytes, zero for an empty
// text. A structure holds hundreds of thousands of columns whose names, type names, character
// sets, collations and defaults repeat and whose other texts are mostly empty; each distinct
// text is kept once, counted, and freed with its last holder.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

class TSharedText {
public:
    struct Entry;

    TSharedText() noexcept = default;
    explicit TSharedText(const QString& text) : fIndex(Acquire(text)) {}
    explicit TSharedText(QLatin1StringView text) : fIndex(Acquire(QString(text))) {}
    TSharedText(const TSharedText& other) noexcept;
    TSharedText(TSharedText&& other) noexcept : fIndex(other.fIndex) { other.fIndex = 0; }
    ~TSharedText() { Release(fIndex); }

    TSharedText& operator=(const TSharedText& other) noexcept;
    TSharedText& operator=(TSharedText&& other) noexcept;
    TSharedText& operator=(const QString& text);
    TSharedText& operator=(QLatin1StringView text) { return *this = QString(text); }
    TSharedText& operator+=(const QString& text) { return *this = str() + text; }
    TSharedText& operator+=(QLatin1StringView text) { return *this = str() + text; }
    TSharedText& operator+=(QChar c) { return *this = str() + c; }

    /// The text (a null QString when empty); valid while this handle holds it.
    const QString& str() const noexcept { return fIndex ? *reinterpret_cast<const QString*>(sEntries + size_t(fIndex) * kEntrySize) : Null(); }
    operator const QString&() const noexcept { return str(); }

    bool isEmpty() const noexcept { return !fIndex; }
    bool isNull() const noexcept { return !fIndex; }
    qsizetype size() const noexcept { return str().size(); }
    qsizetype length() const noexcept { return str().size(); }
    void clear() { *this = TSharedText(); }
    const QChar* constData() const noexcept { return str().constData(); }
    QChar at(qsizetype i) const { return str().at(i); }
    QChar front() const { return str().front(); }
    QChar back() const { return str().back(); }
    QString toUpper() const { return str().toUpper(); }
    QString toLower() const { return str().toLower(); }
    QString trimmed() const { return str().trimmed(); }
    QString simplified() const { return str().simplified(); }
    QString mid(qsizetype pos, qsizetype n = -1) const { return str().mid(pos, n); }
    QString left(qsizetype n) const { return str().left(n); }
    QString right(qsizetype n) const { return str().right(n); }
    QString chopped(qsizetype n) const { return str().chopped(n); }
    QByteArray toUtf8() const { return str().toUtf8(); }
    template <typename... A> QString arg(A&&... a) const { return str().arg(std::forward<A>(a)...); }
    template <typename T> bool startsWith(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return str().startsWith(t, cs); }
    template <typename T> bool endsWith(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return str().endsWith(t, cs); }
    template <typename T> bool contains(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return str().contains(t, cs); }
    template <typename T> qsizetype indexOf(const T& t, qsizetype from = 0, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return str().indexOf(t, from, cs); }
    template <typename T> int compare(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return str().compare(t, cs); }

    /// Equal handles hold the same text (each text is kept once).
    friend bool operator==(const TSharedText& a, const TSharedText& b) noexcept { return a.fIndex == b.fIndex; }
    friend bool operator==(const TSharedText& a, const QString& b) noexcept { return a.str() == b; }
    friend bool operator==(const TSharedText& a, QLatin1StringView b) noexcept { return a.str() == b; }
    friend bool operator==(const TSharedText& a, QStringView b) noexcept { return QStringView(a.str()) == b; }
    friend bool operator==(const TSharedText& a, const char16_t* b) noexcept { return a.str() == QStringView(b); }
    friend QString operator+(const TSharedText& a, const QString& b) { return a.str() + b; }
    friend QString operator+(const QString& a, const TSharedText& b) { return a + b.str(); }
    friend QString operator+(const TSharedText& a, const TSharedText& b) { return a.str() + b.str(); }
    friend QString operator+(const TSharedText& a, QChar b) { return a.str() + b; }
    friend QString operator+(QChar a, const TSharedText& b) { return a + b.str(); }
    friend QString operator+(const TSharedText& a, QLatin1StringView b) { return a.str() + b; }
    friend QString operator+(QLatin1StringView a, const TSharedText& b) { return a + b.str(); }

    /// Number of distinct texts held now (for the benchmarks and tests).
    static qsizetype DistinctCount();

private:
    static uint32_t Acquire(const QString& text);
    static Entry* AcquireShared(const QString& text);
    static void Release(uint32_t index) noexcept;
    /// The entry of a slot number (not 0).
    static Entry* At(uint32_t index) noexcept
    {
        return reinterpret_cast<Entry*>(const_cast<char*>(sEntries) + size_t(index) * kEntrySize);
    }
    static const QString& Null() noexcept;

    /// Entries are 32-byte slots of one reserved address range; a handle holds its slot's number
    /// (slot 0 stands for the empty text), so that it takes half the room of a pointer.
    static constexpr size_t kEntrySize = 32;
    static inline const char* sEntries = nullptr; ///< the range's start, set before the first text is taken

    uint32_t fIndex = 0;
};
