#version 450
#define TEMPORAL_RADIUS 1
#include "test4_even.glsl"
