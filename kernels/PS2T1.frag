#version 450
#define TEMPORAL_RADIUS 1
#include "test2.glsl"
