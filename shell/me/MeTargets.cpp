/*
 * Finds a screen's maker by name in one table shared by the whole process. An unset name, an empty
 * maker and a maker that returns null all end in a placeholder.
 */
#include "shell/me/MeTargets.h"

#include "platform/widgets/PlaceholderViewController.h"

#include <QDebug>
#include <QFileDialog>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"

namespace {

struct State
{
    std::map<QString, MeTargets::Maker> makers;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

namespace MeTargets {

std::map<QString, Maker> &makers()
{
    return state().makers;
}

ViewController *make(const QString &name, const QVariantMap &properties)
{
    // Uses find, because operator[] would add an empty maker for each unknown name asked for.
    const auto it = state().makers.find(name);
    if (it != state().makers.end() && it->second) {
        if (ViewController *screen = it->second(properties))
            return screen;
    }
    return new PlaceholderViewController(name, properties);
}

void reset()
{
    state() = State();
    ImagePicker::reset();
}

} // namespace MeTargets
