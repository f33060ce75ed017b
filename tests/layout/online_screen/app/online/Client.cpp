#include "app/core/GProfileStore.h"
#include "app/screens/GMenuStates.h"
