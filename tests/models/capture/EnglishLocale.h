#pragma once

#include <gtest/gtest.h>

#include <QLocale>

namespace kestrin::test {

// Runs each test under English (United States) number formatting.
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

} // namespace kestrin::test
