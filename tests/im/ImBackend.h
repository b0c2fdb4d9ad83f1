#pragma once

#include <QList>
#include <QString>

#include <string>

#include <gtest/gtest.h>

class XmppTestServer;

// What carries the interface tests: the embedded service or a private XMPP server.
enum class ImBackend { Local, Prosody, Ejabberd };

QString imBackendName(ImBackend backend);
// The backends this test program runs the interface tests on: test_im the embedded service,
// test_im_prosody and test_im_ejabberd their server when it is installed (none otherwise).
QList<ImBackend> imTestBackends();
// The program's one server of that make, started at its first use; null when it did not start
// (error says why).
XmppTestServer *imTestServer(ImBackend backend, QString *error);
void stopImTestServers();

inline std::string imBackendParamName(const ::testing::TestParamInfo<ImBackend> &info)
{
    return imBackendName(info.param).toStdString();
}

// Runs a parameterised suite on every backend of the program. A program built for a server
// that is not installed has none and runs nothing of it.
#define IM_BACKEND_TEST_SUITE(Suite)                                                                       \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite);                                                  \
    INSTANTIATE_TEST_SUITE_P(On, Suite, ::testing::ValuesIn(imTestBackends()), imBackendParamName)
