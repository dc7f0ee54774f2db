#include "CatalogueMaker.h"
