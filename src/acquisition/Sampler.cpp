#include "Sampler.h"
