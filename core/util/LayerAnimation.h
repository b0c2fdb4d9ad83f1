#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// Layer animations as data: what a view animates and how. The widget that owns the layer
// plays them; a layer keeps at most one animation per key.
struct LayerAnimation
{
    QString keyPath;  // "transition", "transform.rotation.z", "transform.rotation.x" ...
    QString type;     // transition effect ("cube", "pageCurl" ...); empty for a property animation
    QString subtype;  // "fromTop", "fromLeft", "fromBottom", "fromRight"
    QString timing;   // "default", "easeIn", "easeInEaseOut", "easeOut", "linear"
    double duration = 0;
    QVariantList values; // key-frame values, or the from and to values
    bool autoreverses = false;
    float repeatCount = 0;
    bool removedOnCompletion = true;
};

class AnimationLayer
{
public:
    void addAnimation(const LayerAnimation &animation, const QString &key) { m_animations.insert(key, animation); }
    void removeAnimationForKey(const QString &key) { m_animations.remove(key); }
    std::optional<LayerAnimation> animationForKey(const QString &key) const;
    int animationCount() const { return int(m_animations.size()); }

private:
    QHash<QString, LayerAnimation> m_animations;
};

namespace CALayerTransition {
// Index = count of the list picks one at random; past that there is nothing.
std::optional<QString> objFromArray(const QStringList &list, int index, bool isRandom);
std::optional<QString> animaTypeWithTransitionType(int type); // 0..6, 7 random
std::optional<QString> animaSubtype(int subType);             // 0..3, 4 random
std::optional<QString> curve(int curve);                      // 0..4, 5 random
// Replaces the layer's "transition" animation; an index past the last row leaves the
// layer as it was and gives nothing.
std::optional<LayerAnimation> transitionWithAnimType(AnimationLayer &layer, int type, int subType, int curve,
                                                     double duration);
} // namespace CALayerTransition

namespace CALayerAnim {
LayerAnimation anim_shake(AnimationLayer &layer, const QList<double> &angles, double duration, float repeatCount);
// Axis 0 x, 1 y, 2 z; the timing name has no effect.
LayerAnimation anim_revers(AnimationLayer &layer, int axis, double duration, bool isReverse, float repeatCount,
                           const QString &timingFuncName);
} // namespace CALayerAnim
