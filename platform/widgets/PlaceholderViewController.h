#pragma once

#include <QVariantMap>

#include "platform/widgets/ViewController.h"

// Stands in for a screen that is not built yet: shows its name and the properties it was
// opened with, so the road to it can be followed and tested.
class PlaceholderViewController : public ViewController
{
public:
    PlaceholderViewController(const QString &screenName, const QVariantMap &properties, QWidget *parent = nullptr);

    QString screenName() const { return m_screenName; }
    QVariantMap properties() const { return m_properties; }
    QVariant property(const QString &name) const { return m_properties.value(name); }

protected:
    void viewDidLoad() override;

private:
    QString m_screenName;
    QVariantMap m_properties;
};
