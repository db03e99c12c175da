// The settings dialog's device lists, asked of a private sound server of each
// kind: its pipe source is an input, its null sink an output, and a server
// that has gone leaves the lists empty rather than hanging the dialog.
#include "PrivateSoundServer.h"
#include "PulseDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

bool Lists(const std::vector<SoundDeviceName>& devices, const char* id) {
    return std::any_of(devices.begin(), devices.end(), [&](const SoundDeviceName& d) { return d.id == id; });
}

class DeviceLists : public ::testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        SoundServer::Start(GetParam());
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
    }
    void TearDown() override { SoundServer::Stop(); }
};

TEST_P(DeviceLists, OfferTheServersOwnSourcesAndSinksByTheNamesStreamsConnectTo) {
    const auto inputs = ListSoundDevices(SoundDirection::kInput);
    const auto outputs = ListSoundDevices(SoundDirection::kOutput);
    EXPECT_TRUE(Lists(inputs, "testsrc"));
    EXPECT_FALSE(Lists(inputs, "testsink"));
    EXPECT_TRUE(Lists(outputs, "testsink"));
    EXPECT_FALSE(Lists(outputs, "testsrc"));
    for (const SoundDeviceName& device : inputs) EXPECT_FALSE(device.description.isEmpty()) << device.id.constData();
}

TEST_P(DeviceLists, AreEmptyAtOnceWithoutAServer) {
    SoundServer::Stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ListSoundDevices(SoundDirection::kInput).empty());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Servers, DeviceLists, kEverySoundServer, SoundServerName);

}  // namespace
