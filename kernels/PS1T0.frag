#version 450
#define TEMPORAL_RADIUS 0
#include "test1.glsl"
