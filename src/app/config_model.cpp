#include "app/config_model.h"
