#version 450
#define TEMPORAL_RADIUS 2
#include "test1.glsl"
