#include "game/piece-shape.hpp"
