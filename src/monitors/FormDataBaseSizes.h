#pragma once
// "Database status": tables, records and size of every database, with a size chart. Read
// database by database on a connection of its own; rows appear as they are read.
#include <QWidget>

class QProgressBar;
class TBackgroundRun;
class TMyConnection;
class TSizeChart;
class TframecxList;

class TformDataBaseSizes : public QWidget {
    Q_OBJECT
public:
    explicit TformDataBaseSizes(TMyConnection* session, QWidget* parent = nullptr);
    ~TformDataBaseSizes() override;
    /// Reads every database again.
    void Load();
    bool Loading() const;

    TSizeChart* chSizes = nullptr;
    TframecxList* fraSizes = nullptr;
    QProgressBar* prgrbar = nullptr;

signals:
    void Loaded();

private:
    TMyConnection* m_session;
    TBackgroundRun* m_run = nullptr;
};
