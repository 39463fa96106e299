#pragma once
// The platform features through the common property sheet's option items
// that the core driver's user interface hands to the plug-in; changes go back
// through IPrintOemDriverUI::DrvUpdateUISetting.
//
// A row finds its item by public number (DMPubID), else by name: the same
// resource number, the same text, or the text the row's resource number
// loads from the item's module, the core driver's user-interface module or
// the property-sheet modules (found loaded, never loaded; each '&' dropped).
// A row with neither has no item and uses the public field.

#include <string>

#include "complugins/msdevmode/MsDevmodeBase.h"
#include "platform/com/CommonUi.h"
#include "platform/com/PrintOem.h"

class MsDevmodeUsingOptitems : public MsDevmodeBase {
public:
    MsDevmodeUsingOptitems(OEMCUIPPARAM* param, IPrintOemDriverUI* driverUi, uint8_t* devmode, size_t length,
                           int32_t workflowType);
    MsDevmodeUsingOptitems(OEMCUIPPARAM* param, IPrintOemDriverUI* driverUi, uint8_t* devmode, size_t length,
                           int32_t workflowType, const DriverClasses& classes);
    ~MsDevmodeUsingOptitems() override;

    int32_t GetMsFeatureValue(int32_t feature, int32_t mode) override;
    void SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) override;
    bool IsMsFeatureSupported(int32_t feature) override;

    // The item of the row; null for a row with neither public number nor
    // name. ExceptionCpsuiOptitemNotFound when no item matches.
    OPTITEM* FindOptitem(const MsFeatureTableRow& row);
    // The resource's text from the item's module or the core driver's
    // modules, '&' removed; empty when none has it.
    std::u16string LoadResourceText(const OPTITEM* item, uint32_t id) const;

private:
    void Build(const DriverClasses& classes);
    OPTITEM* MatchOptitem(const MsFeatureTableRow& row);
    void UpdateSetting(OPTITEM& item);

    OEMCUIPPARAM* m_pParam;
    IPrintOemDriverUI* m_pDriverUi;
    int32_t m_nWorkflowType;
};
