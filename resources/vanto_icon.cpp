// The icon VANTO.

#include "resources/resources.h"
#include "resources/vanto.xpm"

const ICONTEMPLATE VantoIcon = {vanto_xpm};
