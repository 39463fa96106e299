#pragma once
// The two readers of R58 devices (family 8430):
// - R58CustomType: the device's custom paper type names
//   ("device.xml?custompapertypes=1", version "0.1a") become supported
//   values of media-type in media-col, kdrv-effective-col/media-col and
//   input-trays-col/media-col; "Custom Type 1".."7" are the values 6840..6846,
//   other names values of their own; earlier run-time values (from 11035)
//   are removed first. Event 21042, mode 1, cache "KR58CustomTypes" (u32 LE
//   count, then each name UTF-16LE with a u16 LE byte length), age -1.
//   Platform 3.5 and later.
// - R58ColorPin: whether the user may print in colour and whether a colour
//   access PIN is set ("permissions.xml", version "0.1"), shown through
//   kdrv-ui-display-color-access-pin. The download waits until the login and
//   a PIN of four characters are known; they travel as HTTP credentials over
//   verified HTTPS only (an empty PIN as "=+=+"), never logged. Event 21044,
//   mode 2, cache "KR58ColorPin" (u32 LE 1 or 0), 600 s. Platforms 3.5 to
//   3.6.

#include <vector>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"

class R58CustomType : public ThreadedBidi {
public:
    static constexpr uint32_t kCacheSeed = 0x4B523554;
    static constexpr size_t kMaximumNames = 64;
    R58CustomType();
    ~R58CustomType() override;

    static bool ParseDocument(const ByteBuffer& document, std::vector<CKString>& names);
    static ByteBuffer PackNames(const std::vector<CKString>& names);
    static bool UnpackNames(const ByteBuffer& bytes, std::vector<CKString>& names);
    // The supported media types with the names of the device.
    static void ApplyNames(const std::vector<CKString>& names, ICapabilitiesIntegrator& capabilities);

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    std::vector<CKString> m_names;
    std::vector<CKString> m_cachedNames;
    bool m_haveAnswer = false;
};

class R58ColorPin : public ThreadedBidi {
public:
    static constexpr uint32_t kCacheSeed = 0x4B523550;
    R58ColorPin();
    ~R58ColorPin() override;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;

    // Reads "permissions.xml": false when it is not one; else the permission.
    static bool ParsePermissions(const ByteBuffer& document, bool& permission);
    bool HasColorPermission();

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    void PrepareDisplay();
    bool BlackAndWhiteOnly();
    void ShowPermission(bool permission);

    plat::Event m_pinKnown{true, false};
    CKString m_address, m_user, m_pin;
    bool m_haveAnswer = false;
    bool m_permission = false;
    bool m_cachedPermission = true;
    bool m_displayPrepared = false;
    bool m_restoreColor = false;
    bool m_pinSignalled = false;
};
