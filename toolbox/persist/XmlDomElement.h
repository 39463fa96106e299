#pragma once
// XmlDomElement is declared with the rest of the XML DOM.
#include "toolbox/persist/XmlDom.h"
