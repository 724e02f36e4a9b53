#version 450
#define TEMPORAL_RADIUS 3
#include "test4_odd.glsl"
