#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>

#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/TimerSource.h"

// Widget tests run on a manual clock: time moves only when a test advances it.
class ManualClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_clock = std::make_shared<ManualTimerSource>();
        Timers::install(m_clock);
    }
    void TearDown() override
    {
        flushDeletes();
        Timers::install(nullptr);
    }
    void advance(qint64 ms) { m_clock->advance(ms); }
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<ManualTimerSource> m_clock;
};

// A manual clock and a phone window that goes away before the clock does.
class WindowTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = std::make_unique<PhoneWindow>();
    }
    void TearDown() override
    {
        window.reset();
        ManualClockTest::TearDown();
    }
    std::unique_ptr<PhoneWindow> window;
};
