/*
 * Starts the dialog tests, with the resources set once and the community environment variable
 * cleared around each test.
 */
#include "res/ResourceModule.h"
#include "tests/ui/DialogTest.h"

#include <QtTest>

void DialogTest::initTestCase() {
    AfxSetResourceModule(&AgentmonResourceModule());
}

void DialogTest::init() {
    qunsetenv("AGENTMON_COMMUNITY");
}

void DialogTest::cleanup() {
    qunsetenv("AGENTMON_COMMUNITY");
}

QTEST_MAIN(DialogTest)
