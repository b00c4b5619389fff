count = 0
for y in range(200):
    for x in range(200):
        cr = x / 100.0 - 1.5; ci = y / 100.0 - 1.0
        zr = zi = 0.0; i = 0
        while i < 100 and zr*zr + zi*zi < 4.0:
            t = zr*zr - zi*zi + cr
            zi = 2.0*zr*zi + ci
            zr = t
            i += 1
        if i == 100: count += 1
print(count)
