#include "tests/windows/variants/VariantFixture.h"
