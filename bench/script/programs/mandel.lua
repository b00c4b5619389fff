local count = 0
for y = 0, 199 do
  for x = 0, 199 do
    local cr, ci = x / 100.0 - 1.5, y / 100.0 - 1.0
    local zr, zi, i = 0.0, 0.0, 0
    while i < 100 and zr*zr + zi*zi < 4.0 do
      local t = zr*zr - zi*zi + cr
      zi = 2.0*zr*zi + ci
      zr = t
      i = i + 1
    end
    if i == 100 then count = count + 1 end
  end
end
print(count)
