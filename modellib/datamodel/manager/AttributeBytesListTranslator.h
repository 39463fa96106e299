#pragma once
// The attribute-bytes translator lives with the other translators.
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
