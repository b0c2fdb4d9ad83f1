#pragma once

class LocalImService;
class QString;

namespace LocalImSeed {
// The sample data of the app's own service: the group "展会交流群" of 张三 (1024) with 李四
// (1025) and 王五 (2001) and two chat rooms, made once on a service that has none, and
// the sample robots of LocalImSeed.json.
void seedSampleData(LocalImService &service);

// The robots of a fixture file. Their answers are registered on every start (the service
// keeps no code); a robot that is new to the service greets the users the fixture names.
// Each robot answers any message with its menu, headed by the answer to a choice it knows
// (a voice, picture or location, like an unknown text, by the menu's title).
// A missing or malformed file or entry is skipped. Answers how many robots it registered.
int seedRobots(LocalImService &service, const QString &fixturePath);
// LocalImSeed.json beside this code.
QString robotFixturePath();
} // namespace LocalImSeed
