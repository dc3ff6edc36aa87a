#include "app/profile_file.h"
