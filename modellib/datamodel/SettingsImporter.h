#pragma once
// The settings importer lives with the translators.
#include "modellib/datamodel/translators/SettingsImporter.h"
