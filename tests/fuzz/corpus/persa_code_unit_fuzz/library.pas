library L;
exports X;
end.
