#version 450
#define TEMPORAL_RADIUS 0
#include "test4_odd.glsl"
