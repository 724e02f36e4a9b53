#version 450
#define TEMPORAL_RADIUS 1
#include "test1.glsl"
