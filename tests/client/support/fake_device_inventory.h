/*
 * Plays a fixed set of audio devices that a test can edit through the public fields. The lookups
 * of the last input and output device go through DescribeDevice with the current change number, so
 * they follow the same checks.
 */
#pragma once

#include <utility>
#include <vector>

#include "client/ports/device_inventory.h"

/// A speaker and a microphone, reported as one change. Not for several threads at once.
struct FakeDeviceInventory : DeviceInventory {
    IClientAudioDeviceStatus RetrieveDeviceChangeStatus() override {
        // Reading the status clears the flag, so a second poll reports no change until a test sets
        // hasChanged again.
        return {.hasChanged = std::exchange(hasChanged, false), .transactNbr = transactNbr};
    }

    int GetDeviceChangeCount() const override { return transactNbr; }

    int GetNumberOfDevices(int number) const override {
        return IsDeviceChangeCountValid(number) ? static_cast<int>(devices.size()) : -1;
    }

    std::optional<IClientAudioDeviceInfo> DescribeDevice(int number, int devIdx) const override {
        // A refused change number makes the count -1, so even index 0 fails here. The default
        // lastInput of -1 fails the first check.
        if (devIdx < 0 || devIdx >= GetNumberOfDevices(number)) return std::nullopt;
        return devices[devIdx];
    }

    std::optional<IClientAudioDeviceInfo> DescribeLastInputDevice() const override {
        return DescribeDevice(transactNbr, lastInput);
    }

    std::optional<IClientAudioDeviceInfo> DescribeLastOutputDevice() const override {
        return DescribeDevice(transactNbr, lastOutput);
    }

    std::vector<IClientAudioDeviceInfo> devices = {{0, "Fake", "Speaker", 0, 2}, {1, "Fake", "Microphone", 2, 0}};
    int transactNbr = 112;
    bool hasChanged = true;
    int lastInput = -1;
    int lastOutput = -1;
};
