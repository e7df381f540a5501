// SPRayQuery: the record of one segment test. The caller fills the ignored object, the segment
// and its length; the tests only ever shorten the length, so the nearest hit of all wins and of
// two hits at the same distance the one tested first stays.
#pragma once

#include "Platform/Math.h"
#include "Scene/GameObject.h"

struct SPRayQuery {
    CPPtr<CPGameObject> ignore;     // cannot be hit, with its subtree; usually the shooter
    CPPtr<CPGameObject> hitObject;  // the nearest object hit so far
    CPPtr<CPGameObject> hitOwner;   // the nearest ancestor of hitObject, itself included, with a script
    SPVector3 hitPoint;             // origin + direction x length, written by the level's queries
    float length = 0.0f;            // in: the segment's length; out: the nearest hit's distance
    SPPlane hitPlane;               // the plane of the face hit nearest
    SPVector3 origin;
    SPVector3 direction;            // unit length
};
