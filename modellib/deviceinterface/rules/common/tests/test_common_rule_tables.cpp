// Every row of every common rule table composes (each name resolves through
// its owning feature) into the definition the golden dump shows; the dump
// was reviewed against the rule tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"
#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "toolbox/core/KovraException.h"

using namespace RuleSets;
using commonrules_test::ExpectGolden;

namespace {


TEST(CommonRuleTables, EveryRowComposes)
{
    MediaSizeTypeConditionHandler handler(nullptr, nullptr);
    NotationEnvironment environment;
    environment.mediaSizeTypeHandler = &handler;
    size_t rows = 0;
    const std::string dump = ruletables_test::ComposeAll(CommonRules::AllTables(), environment, rows);
    ExpectGolden(dump, "common_rule_tables.golden");
}

} // namespace
