#pragma once
// The platform features at the known offsets of the core driver's private
// part (the part dmSize bytes into the devmode, dmDriverExtra bytes long).
//
// The core driver's size word sits at private offset 114 (PostScript user
// interface) or 8 (Unidrv); only the layouts it knows are read or written
// (708 and 724 bytes for the PostScript form, 560, 564 and 572 for Unidrv).
// Every private word must lie wholly inside the smallest of the size word,
// dmDriverExtra and the bytes present; anything else, and every private
// access of an unknown layout, raises
// ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, so that callers fall
// back to the defaults.

#include "complugins/msdevmode/MsDevmodeBase.h"

class MsDevmodeUsingReverseEngineering : public MsDevmodeBase {
public:
    MsDevmodeUsingReverseEngineering(PrinterHandle printer, uint8_t* devmode, size_t length, int32_t workflowType);
    MsDevmodeUsingReverseEngineering(PrinterHandle printer, uint8_t* devmode, size_t length, int32_t workflowType,
                                     const DriverClasses& classes);
    ~MsDevmodeUsingReverseEngineering() override;

    void AttachDevmode(uint8_t* devmode, size_t length) override;
    int32_t GetMsFeatureValue(int32_t feature, int32_t mode) override;
    void SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) override;
    bool IsMsFeatureSupported(int32_t) override { return true; }

    // The private word at the byte offset, or (word AND mask) != 0.
    int32_t GetMsPrivateDmFeatureValue_Helper(int32_t offset, uint16_t mask = 0) const;
    // Stores the word, or sets (value != 0) or clears the mask bits.
    void SetMsPrivateDmFeatureValue_Helper(int32_t offset, uint16_t mask, int32_t value);

    uint16_t GetPrivateSize() const noexcept { return m_uPrivateSize; }
    bool IsKnownLayout() const noexcept { return m_bKnownLayout; }
    int32_t GetWorkflowType() const noexcept { return m_nWorkflowType; }

private:
    void ComputePrivatePart();
    // The private offset of a Unidrv option word of the feature, or -1.
    int32_t OptionWordOffset(int32_t feature) const noexcept;
    int32_t GetPlatformValue(int32_t feature);
    void SetPlatformValue(int32_t feature, int32_t value);
    uint8_t* CheckedWord(int32_t offset) const;
    // Pages per sheet or booklet through the layout word at the offset.
    int32_t GetLayoutWordFeature(int32_t feature, int32_t offset) const;
    void SetLayoutWordFeature(int32_t feature, int32_t offset, int32_t value);

    int32_t m_nWorkflowType;
    uint8_t* m_pPrivate = nullptr;
    uint16_t m_uPrivateSize = 0;
    size_t m_uBound = 0;
    bool m_bKnownLayout = false;
};
