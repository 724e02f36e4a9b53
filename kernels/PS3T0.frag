#version 450
#define TEMPORAL_RADIUS 0
#include "test3.glsl"
