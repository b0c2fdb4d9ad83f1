#pragma once

class LocalImService;

namespace LocalImSeed {
// The sample groups and chat rooms of the app's own service, made once on a service that
// has none: the group "展会交流群" of 张三 (1024) with 李四 (1025) and 王小明 (2001), and two
// chat rooms.
void seedSampleData(LocalImService &service);
} // namespace LocalImSeed
