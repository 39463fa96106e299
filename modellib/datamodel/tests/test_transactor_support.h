#pragma once
// A transactor for the value and list tests that counts the change brackets
// opened by the values it parents.

#include "modellib/datamodel/Transactor.h"

namespace transactortest {

class CountingTransactor : public Transactor {
public:
    void BeginChange() override
    {
        ++begins;
        Transactor::BeginChange();
    }
    void EndChange() override
    {
        ++ends;
        Transactor::EndChange();
    }
    int begins = 0;
    int ends = 0;
};

} // namespace transactortest
