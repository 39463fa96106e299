#pragma once
// Three readers the device interface reads through accessors; they have no
// data model of their own (data-model mode 0) and post nothing:
// - BasicDeviceDetection identifies the device behind the port (SNMP, or
//   HTTP for products with "KBDS_SUPPORT" other than "PB72" and "PI47");
//   no cache.
// - DevCapInterface hands over the product's capability document ("KCAP");
//   it never asks the device.
// - ContextBasedRestrictions fetches the device's context-based
//   restrictions (products with "CBR_SUPPORT" 0.9 or more, or family 8430
//   from platform 3.7); cache "KContextBasedRestrictions", 120 s. The
//   application name goes into the query unless it is the job-tracking
//   program (HKLM "Software\Kovra\utility\bidi" "JobTrackingProgram",
//   "KvrJobTracker" when not set).

#include "modellib/deviceinterface/readers/ThreadedBidi.h"

class BasicDeviceDetection : public ThreadedBidi {
public:
    static constexpr uint32_t kCacheSeed = 0x4B424444;
    explicit BasicDeviceDetection(const CKString& community = CKString());
    ~BasicDeviceDetection() override;
    bool IsDetected();
    // The device's model and system object id.
    void GetIdentification(CKString& model, CKString& objectId);
    // Whether the device answered its system object id over SNMP.
    bool AnsweredOverSnmp();

protected:
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }

private:
    bool m_detected = false;
    bool m_answeredOverSnmp = false;
    CKString m_model, m_objectId;
    CKString m_community;
};

class DevCapInterface : public ThreadedBidi {
public:
    static constexpr uint32_t kCacheSeed = 0x4B444349;
    DevCapInterface();
    ~DevCapInterface() override;
    bool GetCapabilityDocument(ByteBuffer& document, CKString& path);

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread&) override { return false; }
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    CKString m_path;
    ByteBuffer m_document;
};

class ContextBasedRestrictions : public ThreadedBidi {
public:
    static constexpr uint32_t kCacheSeed = 0x4B434252;
    ContextBasedRestrictions();
    ~ContextBasedRestrictions() override;
    // The downloaded document, else the cached one; true when not empty.
    bool GetRestrictions(ByteBuffer& document);
    // The query for the product and the calling program.
    static CKString BuildQuery(bool kbds, const CKString& user, const CKString& application);

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    bool m_downloaded = false;
    ByteBuffer m_downloadedDocument;
    ByteBuffer m_cachedDocument;
};
