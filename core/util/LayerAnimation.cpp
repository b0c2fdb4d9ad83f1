/*
 * Turns effect, direction and timing indexes into names from three fixed lists and stores the
 * resulting animation records in a layer's keyed map. Index lookups run through lookUp into
 * objFromArray, where a bad index becomes an empty optional that transitionWithAnimType passes on
 * to its caller. The transition, shake and turn builders each file their record under a key of
 * their own, so the three kinds can sit on one layer together. Each builder also returns a copy of
 * what it stored.
 */
#include "core/util/LayerAnimation.h"

#include <QRandomGenerator>

namespace {

// The order is the contract: callers pass positions, so moving or inserting a name changes what
// existing indexes mean. A new name at the end also shifts the index that means random.
const QStringList &effects()
{
    static const QStringList list = {QStringLiteral("rippleEffect"), QStringLiteral("suckEffect"),
                                     QStringLiteral("pageCurl"),     QStringLiteral("oglFlip"),
                                     QStringLiteral("cube"),         QStringLiteral("reveal"),
                                     QStringLiteral("pageUnCurl")};
    return list;
}

const QStringList &directions()
{
    static const QStringList list = {QStringLiteral("fromTop"), QStringLiteral("fromLeft"),
                                     QStringLiteral("fromBottom"), QStringLiteral("fromRight")};
    return list;
}

const QStringList &curves()
{
    static const QStringList list = {QStringLiteral("default"), QStringLiteral("easeIn"),
                                     QStringLiteral("easeInEaseOut"), QStringLiteral("easeOut"),
                                     QStringLiteral("linear")};
    return list;
}

// An index equal to the list's size asks for a random entry. With the seven effects, 6 gives
// "pageUnCurl", 7 gives any of the seven, and 8 or -1 gives nothing.
std::optional<QString> lookUp(const QStringList &list, int index)
{
    return CALayerTransition::objFromArray(list, index, index == list.size());
}

} // namespace

std::optional<LayerAnimation> AnimationLayer::animationForKey(const QString &key) const
{
    const auto it = m_animations.constFind(key);
    if (it == m_animations.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> CALayerTransition::objFromArray(const QStringList &list, int index, bool isRandom)
{
    // Must come before the random branch, which needs at least one entry to choose from.
    if (list.isEmpty())
        return std::nullopt;
    if (isRandom)
        return list.at(int(QRandomGenerator::global()->bounded(qsizetype(list.size()))));
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return list.at(index);
}

std::optional<QString> CALayerTransition::animaTypeWithTransitionType(int type)
{
    return lookUp(effects(), type);
}

std::optional<QString> CALayerTransition::animaSubtype(int subType)
{
    return lookUp(directions(), subType);
}

std::optional<QString> CALayerTransition::curve(int curveIndex)
{
    return lookUp(curves(), curveIndex);
}

std::optional<LayerAnimation> CALayerTransition::transitionWithAnimType(AnimationLayer &layer, int type, int subType,
                                                                        int curveIndex, double duration)
{
    const auto effect = animaTypeWithTransitionType(type);
    const auto direction = animaSubtype(subType);
    const auto timing = curve(curveIndex);
    // All three names are resolved before the layer is touched, so one bad index cannot remove the
    // transition already there.
    if (!effect || !direction || !timing)
        return std::nullopt;
    const QString key = QStringLiteral("transition");
    layer.removeAnimationForKey(key);
    LayerAnimation transition;
    transition.keyPath = key;
    transition.type = *effect;
    transition.subtype = *direction;
    transition.timing = *timing;
    transition.duration = duration;
    layer.addAnimation(transition, key);
    return transition;
}

LayerAnimation CALayerAnim::anim_shake(AnimationLayer &layer, const QList<double> &angles, double duration,
                                       float repeatCount)
{
    LayerAnimation shake;
    shake.keyPath = QStringLiteral("transform.rotation.z");
    // The angles become the key-frame values in the order given; an empty list gives an animation
    // without values.
    for (double a : angles)
        shake.values.append(a);
    shake.duration = duration;
    shake.repeatCount = repeatCount;
    layer.addAnimation(shake, QStringLiteral("rotation"));
    return shake;
}

LayerAnimation CALayerAnim::anim_revers(AnimationLayer &layer, int axis, double duration, bool isReverse,
                                        float repeatCount, const QString &timingFuncName)
{
    Q_UNUSED(timingFuncName);
    static const char *const axes[] = {"x", "y", "z"};
    const QString key = QStringLiteral("reversAnim");
    layer.removeAnimationForKey(key);
    LayerAnimation turn;
    // The axis is clamped to the table's bounds: -1 turns about x and 5 about z.
    turn.keyPath = QStringLiteral("transform.rotation.%1").arg(QLatin1String(axes[qBound(0, axis, 2)]));
    // From 0 to half of pi, a quarter turn in radians.
    turn.values = {0.0, 1.5707963267948966};
    turn.duration = duration;
    turn.autoreverses = isReverse;
    turn.repeatCount = repeatCount;
    layer.addAnimation(turn, key);
    return turn;
}
