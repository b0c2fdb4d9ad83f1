#pragma once

#include <QWidget>

class QLabel;

// The first window: asks the back end for the demo account and shows that it answered.
// The application shell replaces it with the root tab screen.
class BackendProbeWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BackendProbeWindow(QWidget *parent = nullptr);

    QString statusText() const;

private:
    void probe();
    QLabel *m_status = nullptr;
};
