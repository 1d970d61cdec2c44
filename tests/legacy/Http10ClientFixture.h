#pragma once

#include "tests/legacy/BodyFileClient.h"
#include "tests/support/LoopbackServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace legacytest {

/// The legacy component writing into a body file of a folder of its own, and a loopback
/// server to ask.
class Http10ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        http.Body = Path("body.tmp");
    }
    std::string Path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server.Port()); }

    QTemporaryDir dir;
    agtest::LoopbackServer server;
    BodyFileClient http;
};

} // namespace legacytest
