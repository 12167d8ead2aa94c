#include "library/ui/LibraryViewFixture.h"
