#pragma once

#include <QStringList>

// A process-wide holder of a region and industry choice. The working filter is the pair of
// user defaults of the quick filter; this holder keeps its own copies and nothing reads them.
class KIVExhCheckedUtilBsn
{
public:
    // Made on first use (safely from any thread) and kept to the end of the process.
    static KIVExhCheckedUtilBsn &sharedExhCheckedUtilBsn();

    QStringList checkedCities() const { return m_checkedCities; }
    void setCheckedCities(const QStringList &cities) { m_checkedCities = cities; }
    QStringList checkedTypes() const { return m_checkedTypes; }
    void setCheckedTypes(const QStringList &types) { m_checkedTypes = types; }

private:
    KIVExhCheckedUtilBsn() = default;

    QStringList m_checkedCities;
    QStringList m_checkedTypes;
};
